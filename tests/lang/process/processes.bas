' Starting programs with and without waiting, looking at them, killing them.
' args: a b
print command(), "\n"
' expect: a b
' a program that finishes within the limit gives its exit code; the id variable stays as it was
p = "untouched"
print execute("sh -c \"exit 3\"", 10, p), " ", p, "\n"
' expect: 3 untouched
print execute("true", -1, p), "\n"
' expect: 0
print execute(undef, 10, p), "\n"
' expect: undef
' a program that keeps running past the limit raises 54 and its id is stored
on error goto h
r = execute("sleep 30", 1, p)
' expect: error 54
print p > 0, " ", r, "\n"
' expect: -1 undef
' still running: waitpid gives 0 and stores 0
c = "old"
print waitpid(p, c), " ", c, "\n"
' expect: 0 0
print kill(p), "\n"
' expect: -1
' a process ended by a signal never counts as finished
print waitpid(p, c), " ", c, "\n"
' expect: 0 0
' system does not wait; waitpid sees the exit code once the program has ended
q = system("sh -c \"exit 7\"")
k = 0
while waitpid(q, c) = 0 and k < 60
  sleep 1
  k = k + 1
wend
print c, "\n"
' expect: 7
' a program that cannot be started still has a process, which ends with 1
q = system("ov-no-such-program-anywhere")
print q > 0, "\n"
' expect: -1
k = 0
while waitpid(q, c) = 0 and k < 60
  sleep 1
  k = k + 1
wend
print c, "\n"
' expect: 1
print execute("ov-no-such-program-anywhere", 10, p), "\n"
' expect: 1
' ids that name no single process
print kill(0), " ", kill(-1), " ", waitpid(0, c), " ", c, " ", waitpid(undef, c), "\n"
' expect: 0 0 0 0 undef
sleep undef
sleep 0
sleep -3
print system(undef), "\n"
' expect: undef
x = system("a" & chr(0))
' expect: error 22
pause 1
' expect: error 28
x = fork()
' expect: error 28
end
h:
  print "error ", error(), "\n"
  on error goto h
  resume next
