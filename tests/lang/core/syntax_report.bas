' Every line that no statement form matches is reported with the file name and its line number,
' analysis goes on to the end, nothing runs and the status is the code of the first report.
print "never printed\n"
) = 3
' expect error &H76 line 4
x = 1
1 + 2
' expect error &H76 line 7
"text"
' expect error &H76 line 9
= 5
' expect error &H76 line 11
' PRINT separates its values with commas only: a semicolon breaks the started statement
print 1; 2
' expect error &H77 line 14
print "after the errors\n"
