' A source of comments and blank lines builds no code: that is reported without a file name and
' is the status, as for other build errors.

rem nothing here either
' expect stderr: (0): error &H3a:The compiled program contains no executable code.
' status: 58
' no-roundtrip
