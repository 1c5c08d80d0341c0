:a
goto :A
del "100% & more | x"
