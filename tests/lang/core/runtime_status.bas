' An error that nothing traps ends the run: it is reported on standard error with the file name
' and line of the failing statement, then its message, and its code is the exit status.
print "before"
option raisematherror ovmatherrdiv
x = 10 / (5 - 5)
print "never"
' expect-part: before
' expect runtime error &H3 line 5
