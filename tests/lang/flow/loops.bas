' WHILE/WEND, every DO/LOOP form, REPEAT/UNTIL and GOTO, including loops that never run.
k = 0
while k < 3
  k = k + 1
  print k
wend
print "\n"
' expect: 123
while undef
  print "never\n"
wend
while ""
  print "never\n"
wend
while "0"
  print "the string 0 is true\n"
  goto leave
wend
leave:
' expect: the string 0 is true
k = 0
do while k < 3
  k = k + 1
loop
print k, "\n"
' expect: 3
do while k < 3
  print "never\n"
loop
do until k = 0
  k = k - 1
loop
print k, "\n"
' expect: 0
do until k = 0
  print "never\n"
loop
k = 10
do
  k = k + 1
loop while k < 5
print k, "\n"
' expect: 11
do
  k = k - 1
loop until k <= 8
print k, "\n"
' expect: 8
repeat
  k = k - 3
until k < 0
print k, "\n"
' expect: -1
repeat
  k = k + 1
until "0"
print k, "\n"
' expect: 0
k = 0
do
  k = k + 1
  if k = 4 then goto done
loop
done:
print k, "\n"
' expect: 4
goto skip
print "never\n"
skip:
print "end\n"
' expect: end
