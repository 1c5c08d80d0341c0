scripts/scan.sh
