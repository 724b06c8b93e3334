' The built-in OPEN reaches files through the run's hook table: once a module replaced the access
' check with one that grants reading only, opens for output and append fail as if the file could
' not be opened (22), and opens for input still work.
declare sub restrict alias "tm_restrict" lib "ovtestmod"
declare sub mremove alias "tm_remove" lib "ovtestmod"
f = "/tmp/orvela_open_access_" & mremove("/nonexistent/x") & ".txt"
open f for output as 1
print #1, "line one\n"
close 1
restrict
on error goto h1
open f for output as 1
print "opened\n"
h1:
print "output: error ", error(), "\n"
' expect: output: error 22
on error goto h2
open f for append as 1
print "opened\n"
h2:
print "append: error ", error(), "\n"
' expect: append: error 22
open f for input as 2
line input #2, a
close 2
print a
' expect: line one
print mremove(f), "\n"
' expect: 0
