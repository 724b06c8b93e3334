' An error that nothing traps ends the run: it is reported on standard error with an empty file
' name and line 0, then its message, and its code is the exit status.
print "before"
option raisematherror ovmatherrdiv
x = 10 / (5 - 5)
print "never"
' expect-part: before
' expect stderr: (0): error &H3:Division by zero or other calculation error
' status: 3
