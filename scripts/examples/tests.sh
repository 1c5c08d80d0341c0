scripts/test.sh
