' An error that ends the run is reported by basic on standard error with the file name and line
' of the failing statement (a binary program, which has no line table: an empty name and line
' 0), and its code is the exit status.
print "before\n"
' expect: before
error 3
' expect runtime error &H3 line 6
print "after\n"
