' RESUME before any trapped error, in the main program, is error 30.
print "before\n"
' expect: before
resume next
' expect runtime error &H1E line 4
