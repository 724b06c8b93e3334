' With "maxderef" 0 no reference may be followed: reading through REF gives error 12.
' config: maxderef.conf
b = 1
ref a = b
print "bound\n"
' expect: bound
print a, "\n"
' expect runtime error &HC line 7
