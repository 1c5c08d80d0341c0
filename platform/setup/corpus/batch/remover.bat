:delexe
del "C:\Program Files\Orvit\bin\Dorpel.exe"
if exist "C:\Program Files\Orvit\bin\Dorpel.exe" goto delexe
cd "C:\Program Files\Orvit\bin\.."
rmdir "C:\Program Files\Orvit\bin"
del "C:\Temp\ZYXDemoU.BAT"
