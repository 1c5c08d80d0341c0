del C:\x
echo on
if exist "x" goto nowhere
