' REF binds a variable to another's slot, UNDEF empties a slot, SWAP exchanges two values, BYVAL
' turns a reference into a private copy; function arguments that are variables or elements
' arrive by reference.
b = 1
ref a = b
a = 5
print a, " ", b, "\n"
' expect: 5 5
b = "from b"
print a, "\n"
' expect: from b
' UNDEF of the reference detaches it and leaves the target alone
undef a
print a, " ", b, "\n"
' expect: undef from b
' a reference to a reference names the final target
ref a = b
ref c = a
c = "via c"
print a, " ", b, " ", c, "\n"
' expect: via c via c via c
' REF of a variable that others refer to takes them along
p = "p"
q = "q"
r = "r"
ref p = q
ref q = r
p = "via p"
print p, " ", q, " ", r, "\n"
' expect: via p via p via p
' binding a variable to itself, or back to its own referrer, changes nothing
ref s = s
s = 3
ref t = s
ref s = t
t = 4
print s, " ", t, "\n"
' expect: 4 4
' UNDEF of a referenced variable leaves its value with the reference
v = "kept"
ref w = v
undef v
print w, " ", v, "\n"
' expect: kept undef
undef e1, e2, e3
e1 = 1
e2 = 2
undef e1, e2
print e1, e2, "\n"
' expect: undefundef
' references to elements and to whole arrays
arr[0] = 1
ref el = arr[0]
el = 99
ref whole = arr
whole[1] = "one"
print arr[0], " ", arr[1], " ", lbound(arr), ubound(arr), "\n"
' expect: 99 one 01
' SWAP exchanges values, also of elements and with undef
x = 1
y = "two"
swap x, y
print x, " ", y, "\n"
' expect: two 1
sb = 1
ref sa = sb
sc = 2
swap sa, sc
print sa, sb, sc, "\n"
' expect: 221
g[2] = "g2"
swap g[2], h
print g[2], " ", h, "\n"
' expect: undef g2
' REF and SWAP take the first element of a variable that holds an array
za[0] = 1
za[1] = 2
ref za = zb
zb = "B"
print za[0], " ", za[1], " ", isarray(za), "\n"
' expect: B 2 -1
sx[0] = 1
sx[1] = 2
sy[0] = 10
swap sx, sy
print sx[0], sx[1], " ", sy[0], " ", isarray(sx), isarray(sy), "\n"
' expect: 102 1 -1-1
' arguments: variables and elements by reference, expressions and BYVAL by value
function setarg(v)
  v = "changed"
end function
m = "orig"
setarg m
print m, "\n"
' expect: changed
m = "orig"
setarg byval m
setarg m & ""
x = setarg(byval m)
print m, "\n"
' expect: orig
function private(v)
  byval v
  v = "changed"
  private = v
end function
m = "orig"
print private(m), " ", m, "\n"
' expect: changed orig
' BYVAL of an argument bound to an empty variable gives an empty private variable
function fillprivate(v)
  byval v
  v = 1
end function
fillprivate never
print isdefined(never), "\n"
' expect: 0
' compound assignments reach the caller's variable through the argument
function bump(v)
  v += 1
  v &= "!"
end function
bk = 1
bump bk
print bk, "\n"
' expect: 2!
' BYVAL copies arrays deeply and leaves non-references alone
function keeparray(v)
  byval v
  v[0] = "changed"
  keeparray = v[0]
end function
ka[0] = "orig"
print keeparray(ka), " ", ka[0], "\n"
' expect: changed orig
nr = 5
byval nr
print nr, "\n"
' expect: 5
' a value referred to outlives the local variable it was made in
function bindlocal
  local l
  l = "from local"
  ref outer = l
end function
bindlocal
print outer, "\n"
' expect: from local
' two references to a local: the first takes the value at return, the second follows it
function bindtwo
  local l
  l = "x"
  ref g1 = l
  ref g2 = l
end function
bindtwo
print g1, " ", g2, " "
g1 = "new"
print g2, " "
g2 = "newer"
print g1, "\n"
' expect: x x new newer
' references to elements stay bound when the array grows, in both directions
ga[1] = "one"
ref gr = ga[1]
ga[100000] = 1
ga[-5000] = 1
gr = "via gr"
gs{"a"} = "A"
ref grs = gs{"a"}
for i = 1 to 200
  gs{i} = i
next i
grs = "via grs"
print ga[1], " ", gs{"a"}, "\n"
' expect: via gr via grs
' BYVAL as a value makes a copy; UNDEF as a value is undef
src = "value"
cp = byval src
cp = "copy"
print src, " ", undef, " ", isdefined(undef), "\n"
' expect: value undef 0
