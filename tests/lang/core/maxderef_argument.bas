' With "maxderef" 0 a function may not read its by-reference argument.
' config: maxderef.conf
function add(a, b)
  add = a + b
end function
x = 2
print add(x, 3), "\n"
' expect runtime error &HC line 4
