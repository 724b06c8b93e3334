' RETURN without GOSUB ends the run with error 38.
print "before\n"
' expect: before
return
' expect runtime error &H26 line 4
