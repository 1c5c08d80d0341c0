demo="$PWD/try/imagestore/root/drives/c/Orvit/ZYX Demo"
mkdir -p "$demo/Images"
cp -r scandemo/demo/Default "$demo/Images/"
ls "$demo/Images/Default"
