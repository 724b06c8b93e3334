' A program runs from source: PRINT writes to standard output, the status is 0.
print "hello\n"
' expect: hello
a = 1 + 2
print a, "\n"
' expect: 3
print "no line end"
' expect-part: no line end
