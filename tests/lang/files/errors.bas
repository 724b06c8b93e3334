' Errors of the file commands, trapped with ON ERROR; a failed OPEN leaves the number free.
d = "/tmp/ovfiles_errors_" & system("true")
mkdir d
on error goto h
open d & "/x" for output as 0
' expect: 20 out of range
open d & "/x" for output as 513
' expect: 20 out of range
open d & "/x" for output as undef
' expect: 20 out of range
' the record length is checked before the number
open d & "/x" for output as 513 len = 0
' expect: 34 bad record length
open d & "/x" for output as 1 len = -5
' expect: 34 bad record length
open d & "/x" for output as 1 len = undef
' expect: 34 bad record length
open d & "/x" for output as 1
open d & "/y" for output as #1
' expect: 21 number in use
open d for input as 2
' expect: 22 cannot open
open d for output as 2
' expect: 22 cannot open
open d & "/x" for update as 2
' expect: 22 cannot open
open d & "/missing" for input as 2
' expect: 22 cannot open
open "localhost" for socket as 2
' expect: 22 cannot open
print freefile(), "\n"
' expect: 2
close 2
' expect: 23 not open
close #0
' expect: 20 out of range
print eof(2), "\n"
' expect: 23 not open
line input #2, l
' expect: 23 not open
line input #600, l
' expect: 20 out of range
seek 2, 1
' expect: 23 not open
rewind 0
' expect: 20 out of range
truncate #2, 0
' expect: 23 not open
print input(1, 2), "\n"
' expect: 23 not open
binmode #2
' expect: 23 not open
' writing to a number that is not open is an error too, not silently nothing
print #2, "lost"
' expect: 23 not open
printnl #2
' expect: 23 not open
print #600, "lost"
' expect: 20 out of range
lock #1, share
' expect: 24 bad lock type
lock region #1 from 1 to 2 for everything
' expect: 24 bad lock type
' an undefined count reads nothing, but the number is still evaluated
print input(undef, 1), "\n"
' expect: undef
print input(undef, 1 / 0), "\n"
' expect: undef
close 1
deltree d
print fileexists(d), "\n"
' expect: 0
end
h:
  e = error()
  if e = 20 then m = "out of range"
  if e = 21 then m = "number in use"
  if e = 22 then m = "cannot open"
  if e = 23 then m = "not open"
  if e = 24 then m = "bad lock type"
  if e = 34 then m = "bad record length"
  print e, " ", m, "\n"
  on error goto h
  resume next
