' Lines and bytes of the process's standard input.
' stdin: first line
' stdin: second
line input a
print "[", a, "]"
' expect: [first line
' expect-part: ]
print input(3), "|", input(2), "|"
' expect-part: sec|on|
line input b
print "[", b, "]"
' expect: [d
' expect-part: ]
line input c
print "[", c, "]", input(4), "|\n"
' expect: []|
