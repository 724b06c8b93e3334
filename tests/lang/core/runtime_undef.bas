' An undef operand under raisematherror bit value 2 that nothing traps: error 4 is the status.
option raisematherror ovmatherrundef
print "start\n"
' expect: start
x = 1 + y
print "never\n"
' expect runtime error &H4 line 5
