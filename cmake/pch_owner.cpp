// Owns the precompiled header that the targets of one kind share.
