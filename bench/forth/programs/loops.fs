\ Nested DO loops: ten times a thousand by a thousand, summing I and J.
: NESTED ( -- n ) 0 1000 0 DO 1000 0 DO I J + + LOOP LOOP ;
: BENCH 0 10 0 DO DROP NESTED LOOP . ;
BENCH
