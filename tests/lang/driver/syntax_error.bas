' Every erroneous line is reported with the file name and its line number; a program that
' does not build is not run and the status is 0.
print "never\n"
a = 1 +
' expect error &H77 line 4
