' With "maxderef" 0 no reference may be followed: reading through REF gives error 12.
' config: maxderef.conf
b = 1
ref a = b
print "bound\n"
' expect: bound
print a, "\n"
' expect stderr: (0): error &Hc:There is a circular reference in memory.
' status: 12
