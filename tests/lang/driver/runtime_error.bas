' An error that ends the run is reported by basic on standard error with an empty file name
' and line 0, and its code is the exit status.
print "before\n"
' expect: before
error 3
' expect runtime error &H3
print "after\n"
