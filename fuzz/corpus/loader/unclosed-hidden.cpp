// Loader input whose last line is a second //-- with nothing after it.
start
//--
hidden
////
//--
