' The arguments after the program file are the program's command line, options included.
' skip: the COMMAND function is not implemented yet
' args: a -n b
print command(), "\n"
' expect: a -n b
