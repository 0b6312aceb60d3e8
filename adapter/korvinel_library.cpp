// The adapter library's own source: everything it exports comes from the
// adapter's archive, taken whole; the client layer's exports are those of
// the client library it links.
