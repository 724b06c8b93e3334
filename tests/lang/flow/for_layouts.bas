' FOR lines sharing the run's layout store: a loop without STEP (and one with its own STEP) that
' runs after a loop with a STEP counts with its own step, whatever the distance between the lines.
' Each block prints nothing unless a count is wrong; the totals come last.
bad = 0
blocks = 0
st = 3
for y = 1 to 9 step 7
next y
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 1 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 1 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 1 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 2 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 2 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 2 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 3 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 3 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 3 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 4 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 4 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 4 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 5 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 5 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 5 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 6 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 6 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 6 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 7 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 7 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 7 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 8 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 8 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 8 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 9 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 9 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 9 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 10 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 10 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 10 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 11 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 11 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 11 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 12 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 12 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 12 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 13 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 13 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 13 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 14 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 14 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 14 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 15 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 15 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 15 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 16 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 16 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 16 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 17 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 17 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 17 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 18 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 18 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 18 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 19 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 19 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 19 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 20 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 20 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 20 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 21 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 21 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 21 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 22 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 22 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 22 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 23 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 23 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 23 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 24 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 24 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 24 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 25 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 25 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 25 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 26 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 26 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 26 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 27 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 27 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 27 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 28 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 28 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 28 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 29 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 29 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 29 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 30 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 30 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 30 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 31 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 31 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 31 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 32 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 32 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 32 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 33 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 33 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 33 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 34 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 34 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 34 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 35 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 35 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 35 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 36 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 36 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 36 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 37 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 37 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 37 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 38 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 38 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 38 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 39 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 39 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 39 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 40 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 40 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 40 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 41 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 41 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 41 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 42 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 42 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 42 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 43 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 43 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 43 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 44 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 44 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 44 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 45 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 45 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 45 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 46 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 46 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 46 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 47 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 47 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 47 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 48 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 48 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 48 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 49 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 49 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 49 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 50 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 50 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 50 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 51 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 51 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 51 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 52 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 52 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 52 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 53 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 53 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 53 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 54 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 54 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 54 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 55 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 55 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 55 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 56 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 56 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 56 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 57 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 57 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 57 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 58 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 58 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 58 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 59 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 59 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 59 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
pad = 58
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 60 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
pad = 58
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 60 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
pad = 58
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 60 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
pad = 58
pad = 59
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 61 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
pad = 58
pad = 59
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 61 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
pad = 58
pad = 59
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 61 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
pad = 58
pad = 59
pad = 60
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 62 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
pad = 58
pad = 59
pad = 60
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 62 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
pad = 58
pad = 59
pad = 60
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 62 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
pad = 58
pad = 59
pad = 60
pad = 61
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 63 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
pad = 58
pad = 59
pad = 60
pad = 61
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 63 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
pad = 58
pad = 59
pad = 60
pad = 61
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 63 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
pad = 58
pad = 59
pad = 60
pad = 61
pad = 62
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 64 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
pad = 58
pad = 59
pad = 60
pad = 61
pad = 62
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 64 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
pad = 58
pad = 59
pad = 60
pad = 61
pad = 62
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 64 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
pad = 58
pad = 59
pad = 60
pad = 61
pad = 62
pad = 63
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 65 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
pad = 58
pad = 59
pad = 60
pad = 61
pad = 62
pad = 63
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 65 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
pad = 58
pad = 59
pad = 60
pad = 61
pad = 62
pad = 63
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 65 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
pad = 58
pad = 59
pad = 60
pad = 61
pad = 62
pad = 63
pad = 64
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 66 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
pad = 58
pad = 59
pad = 60
pad = 61
pad = 62
pad = 63
pad = 64
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 66 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
pad = 58
pad = 59
pad = 60
pad = 61
pad = 62
pad = 63
pad = 64
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 66 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
pad = 58
pad = 59
pad = 60
pad = 61
pad = 62
pad = 63
pad = 64
pad = 65
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 67 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
pad = 58
pad = 59
pad = 60
pad = 61
pad = 62
pad = 63
pad = 64
pad = 65
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 67 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
pad = 58
pad = 59
pad = 60
pad = 61
pad = 62
pad = 63
pad = 64
pad = 65
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 67 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
pad = 58
pad = 59
pad = 60
pad = 61
pad = 62
pad = 63
pad = 64
pad = 65
pad = 66
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 68 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
pad = 58
pad = 59
pad = 60
pad = 61
pad = 62
pad = 63
pad = 64
pad = 65
pad = 66
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 68 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
pad = 58
pad = 59
pad = 60
pad = 61
pad = 62
pad = 63
pad = 64
pad = 65
pad = 66
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 68 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
pad = 58
pad = 59
pad = 60
pad = 61
pad = 62
pad = 63
pad = 64
pad = 65
pad = 66
pad = 67
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 69 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
pad = 58
pad = 59
pad = 60
pad = 61
pad = 62
pad = 63
pad = 64
pad = 65
pad = 66
pad = 67
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 69 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
pad = 58
pad = 59
pad = 60
pad = 61
pad = 62
pad = 63
pad = 64
pad = 65
pad = 66
pad = 67
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 69 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
pad = 58
pad = 59
pad = 60
pad = 61
pad = 62
pad = 63
pad = 64
pad = 65
pad = 66
pad = 67
pad = 68
c = 0
for q = 1 to 40
c = c + 1
next q
want = 40
if c <> want then
  print "distance 70 none: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
pad = 58
pad = 59
pad = 60
pad = 61
pad = 62
pad = 63
pad = 64
pad = 65
pad = 66
pad = 67
pad = 68
c = 0
for q = 1 to 40 step 2
c = c + 1
next q
want = 20
if c <> want then
  print "distance 70 const: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
for y = 1 to 9 step 7
next y
pad = 0
pad = 1
pad = 2
pad = 3
pad = 4
pad = 5
pad = 6
pad = 7
pad = 8
pad = 9
pad = 10
pad = 11
pad = 12
pad = 13
pad = 14
pad = 15
pad = 16
pad = 17
pad = 18
pad = 19
pad = 20
pad = 21
pad = 22
pad = 23
pad = 24
pad = 25
pad = 26
pad = 27
pad = 28
pad = 29
pad = 30
pad = 31
pad = 32
pad = 33
pad = 34
pad = 35
pad = 36
pad = 37
pad = 38
pad = 39
pad = 40
pad = 41
pad = 42
pad = 43
pad = 44
pad = 45
pad = 46
pad = 47
pad = 48
pad = 49
pad = 50
pad = 51
pad = 52
pad = 53
pad = 54
pad = 55
pad = 56
pad = 57
pad = 58
pad = 59
pad = 60
pad = 61
pad = 62
pad = 63
pad = 64
pad = 65
pad = 66
pad = 67
pad = 68
c = 0
for q = 1 to 40 step st
c = c + 1
next q
want = 14
if c <> want then
  print "distance 70 var: ", c, "\n"
  bad = bad + 1
end if
blocks = blocks + 1
print blocks, " blocks, ", bad, " wrong\n"
' expect: 210 blocks, 0 wrong
