' Every erroneous line is reported with the file name and its line number; a program that
' does not build is not run and exits with the code of its first error.
print "never\n"
a = 1 +
' expect error &H77 line 4
