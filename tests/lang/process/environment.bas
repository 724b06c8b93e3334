' The environment, the host name and the command line of a run without arguments.
print isdefined(environ("PATH")), " ", environ("PATH") = environ$("PATH"), "\n"
' expect: -1 -1
print environ(0) like "*=*", " ", environ(-1), " ", environ("OV_NOT_SET_ANYWHERE_42"), "\n"
' expect: -1 undef undef
print environ(undef), " ", environ(100000), "\n"
' expect: undef undef
' a name is cut at 255 characters
print environ("PATH" & string(300, "x")), "\n"
' expect: undef
print len(hostname()) > 0, "\n"
' expect: -1
print command(), "\n"
' expect: 
