' Run with the trace preprocessor (-i trace): every command is named on the standard error, and
' a command that raised an error is followed by its code.
' flags: -i trace
' no-roundtrip
function double(x)
  double = 2 * x
end function
a = double(21)
print a, "\n"
' expect: 42
on error resume next
error 5
' The function's head is passed over on the way down, then runs as the first command of the call.
' expect stderr: trace: FUNCTIONARG
' expect stderr: trace: LET
' expect stderr: trace: FUNCTIONARG
' expect stderr: trace:   FLET
' expect stderr: trace:   ENDFUNC
' expect stderr: trace: PRINT
' expect stderr: trace: ONERRORRESUMENEXT
' expect stderr: trace: CERROR
' expect stderr: trace:   error 5
' expect stderr: trace: 8 commands
