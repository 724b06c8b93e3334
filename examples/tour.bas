' A short tour of the language: functions, loops, arrays, associative arrays, strings,
' error trapping and formatting.

function fact(n)
  if n <= 1 then
    fact = 1
  else
    fact = n * fact(n - 1)
  end if
end function

sub greet(who)
  print "hello, ", who, "\n"
end sub

greet "world"

for i = 1 to 5
  print i, "! = ", fact(i), "\n"
next i

squares[0] = 0
i = 1
while i <= 4
  squares[i] = i * i
  i += 1
wend
print "squares: ", join(", ", squares), "\n"

ages{"ann"} = 31
ages{"bob"} = 27
print "ann is ", ages{"ann"}, ", bob is ", ages{"bob"}, "\n"

words = "the quick brown fox"
splita words by " " to parts
print ubound(parts) + 1, " words, the longest: "
longest = ""
for i = lbound(parts) to ubound(parts)
  if len(parts[i]) > len(longest) then longest = parts[i]
next i
print ucase(longest), "\n"

' division by zero gives undef unless the program asks for an error
print "10 / 0 is ", 10 / 0, "\n"
option raisematherror ovmatherrdiv
on error goto trouble
print 10 / 0
print "not reached\n"
trouble:
print "trapped error ", error(), ": ", error$(), "\n"
resume done
done:
print format("%5.2f|%-6s|%d", 3.14159, "ok", 42), "\n"
