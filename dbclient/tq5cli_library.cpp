// The client library's own source: everything it exports comes from the
// client layer's archive, taken whole.
