\ Nested DO loops with literals and the logic words in their bodies: masks,
\ shifts and a test of the low bits, two thousand by two thousand.
: MIX ( -- n )
  0 2000 0 DO
    2000 0 DO
      I J XOR 255 AND +
      I 7 AND 0= IF 3 LSHIFT 65535 AND 1 OR THEN
      DUP 1 RSHIFT INVERT 15 AND +
    LOOP
  LOOP ;
: BENCH MIX . ;
BENCH
