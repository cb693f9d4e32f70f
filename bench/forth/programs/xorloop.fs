\ Nested DO loops whose body adds the index and flips the low bit with a
\ literal: three thousand by three thousand.
: NESTED ( -- n ) 0 3000 0 DO 3000 0 DO I + 1 XOR LOOP LOOP ;
: BENCH NESTED . ;
BENCH
