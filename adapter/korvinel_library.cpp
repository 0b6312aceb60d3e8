// The adapter library's own source: everything it exports comes from the
// adapter's archive, taken whole.
