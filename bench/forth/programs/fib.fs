\ Recursive Fibonacci: calls, returns and small arithmetic.
: FIB ( n -- f ) DUP 2 < IF EXIT THEN DUP 1- RECURSE SWAP 2 - RECURSE + ;
: BENCH 27 FIB . ;
BENCH
