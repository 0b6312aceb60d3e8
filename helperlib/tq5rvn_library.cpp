// The helper library's own source: everything it exports comes from the
// helper archive, taken whole.
