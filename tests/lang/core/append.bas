' Appending to a string variable, with &= and with s = s & x: the text grows, copies made before
' keep their text, and references see the new text.
s = ""
for i = 1 to 40
  s &= chr(64 + i % 27)
next i
print len(s), " ", left(s, 5), " ", right(s, 5), "\n"
' expect: 40 ABCDE IJKLM
t = s
s &= "+"
print len(t), " ", len(s), " ", right(t, 1), right(s, 1), "\n"
' expect: 40 41 M+
' the string's own text appended to it
s = "ab"
s &= s
s = s & s
print s, "\n"
' expect: abababab
' growing across every buffer size, one step at a time and in larger steps
u = ""
v = "x"
for i = 1 to 1500
  u = u & "y"
  v &= str(i % 10)
next i
print len(u), " ", len(v), " ", mid(v, 1020, 8), " ", right(u, 3), "\n"
' expect: 1500 1501 90123456 yyy
' a reference to the variable, and the variable through a reference
w = "w"
ref r = w
for i = 1 to 70
  w &= "1"
  r = r & "2"
next i
print len(w), " ", len(r), " ", right(w, 4), " ", right(r, 4), "\n"
' expect: 141 141 1212 1212
' an element of an array and a value of an associative array
a[3] = "a"
h{"k"} = "h"
for i = 1 to 50
  a[3] &= "b"
  h{"k"} &= "c"
  a[3] = a[3] & "d"
next i
print len(a[3]), " ", right(a[3], 2), " ", len(h{"k"}), " ", right(h{"k"}, 1), "\n"
' expect: 101 bd 51 c
' a constant's text is never written: the same line run again starts from the constant
for j = 1 to 3
  c = "const"
  c &= "!"
  print c, "|"
next j
print "\n"
' expect: const!|const!|const!|
' numbers and undef: &= of an empty text leaves them, otherwise they become strings
n = 5
n &= ""
m = 7
m &= "x"
k = 2.5
k = k & "y"
q &= "z"
print n + 1, " ", m, " ", k, " ", q, "\n"
' expect: 6 7x 2.500000y z
' the appended part is evaluated before the text is read, as in s = s & f()
function grow
  g = g & "inner"
  grow = "-"
end function
g = "outer"
g = g & grow()
print g, "\n"
' expect: outer-
g = "outer"
g &= grow()
print g, "\n"
' expect: outerinner-
' appended text computed on the stack: CHR of a number (a double truncated, wrapped to a byte),
' numbers and expressions
s = ""
x = 66.9
s &= chr(x)
s &= chr(256 + 67)
s &= 1.5
s &= 2 * 3
s = s & chr(x + 1)
s = s & (7 - 10)
print s, "\n"
' expect: BC1.5000006C-3
' the element is formed before the appended text is computed
function bump
  z = z + 1
  bump = 1
end function
z = 64
e[bump()] &= chr(z + 1)
e[1] &= chr(z + 1)
print e[1], "\n"
' expect: BB
