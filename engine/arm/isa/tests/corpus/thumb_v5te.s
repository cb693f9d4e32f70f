@ 16-bit Thumb instructions added by v5TE.
	blx r3
	bkpt #0xAB
	blx .+8
	svc #0xEC
