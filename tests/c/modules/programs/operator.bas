' The extension operator "+^" means nothing until a module installs a function for its opcode.
declare sub install alias "tm_operator" lib "ovtestmod"
on error goto h
x = 1 +^ 2
print "not reached\n"
h:
print "error ", error(), "\n"
' expect: error 28
code = install()
print code > 350, "\n"
' expect: -1
print 4 +^ 2, "\n"
' expect: 4002
print +^ 7, "\n"
' expect: 1007
