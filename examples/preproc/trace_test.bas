' Run with the trace preprocessor (-i trace): every command is named on the standard error.
' flags: -i trace
' no-roundtrip
function double(x)
  double = 2 * x
end function
a = double(21)
print a, "\n"
' expect: 42
' The function's head is passed over on the way down, then runs as the first command of the call.
' expect stderr: trace: FUNCTIONARG
' expect stderr: trace: LET
' expect stderr: trace: FUNCTIONARG
' expect stderr: trace:   FLET
' expect stderr: trace:   ENDFUNC
' expect stderr: trace: PRINT
' expect stderr: trace: 6 commands
