\ The sieve of Eratosthenes over 8190 odd numbers, 60 times: memory
\ fetches and stores in counted and indefinite loops.
[DEFINED] CELLS 0= [IF] : CELLS ; [THEN] \ one address unit is one cell
8190 CONSTANT SIZE
CREATE FLAGS SIZE CELLS ALLOT
: PRIMES ( -- n )
  SIZE 0 DO 1 FLAGS I CELLS + ! LOOP
  0 SIZE 0 DO
    FLAGS I CELLS + @ IF
      I 2* 3 + DUP I +
      BEGIN DUP SIZE < WHILE
        0 OVER CELLS FLAGS + !
        OVER +
      REPEAT 2DROP 1+
    THEN
  LOOP ;
: BENCH 0 60 0 DO DROP PRIMES LOOP . ;
BENCH
