	setend be
	setend le
