' Variables hold a long, a double, a string of any length (zero bytes included), an array or
' nothing; one variable changes its kind freely, and strings keep every byte across the
' lengths where their storage changes.
v = 1
print type(v), " "
v = 2.5
print type(v), " "
v = "s"
print type(v), " "
v[0] = 1
print type(v), " "
' assigning to a variable that holds an array writes its first element; UNDEF drops the array
v = undef
print type(v), type(v[0]), " "
undef v
print type(v), " "
v = 3
print type(v), v, "\n"
' expect: 3 2 1 4 40 0 33
' strings around the storage sizes 32, 64, 1024 bytes, built by concatenation and by &=
s = ""
bad = 0
for i = 1 to 1100
  s &= chr(48 + i % 10)
  if len(s) <> i or right(s, 1) <> chr(48 + i % 10) then bad = bad + 1
  if left(s, 10) <> "1234567890" and i >= 10 then bad = bad + 1
next i
print len(s), " ", bad, " ", mid(s, 1021, 10), "\n"
' expect: 1100 0 1234567890
t = s & s & s
print len(t), " ", mid(t, 1100, 3), " ", right(t, 5), "\n"
' expect: 3300 012 67890
' replacing long strings by short ones and back keeps the contents
for i = 1 to 5
  u = string(1025, "x")
  u = "short"
  w = string(33, "y") & u
next i
print u, " ", len(w), " ", right(w, 6), "\n"
' expect: short 38 yshort
' zero bytes are part of the string
z = "a" & chr(0) & "b" & chr(0)
print len(z), " ", asc(mid(z, 2, 1)), " ", asc(mid(z, 3, 1)), " ", len(z & z), "\n"
' expect: 4 0 98 8
z &= chr(0)
print len(z), " ", z = "a" & chr(0) & "b" & chr(0) & chr(0), "\n"
' expect: 5 -1
