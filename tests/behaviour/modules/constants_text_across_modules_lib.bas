' The module compiled after the program: a Public text constant.
Public Const LIBLABEL = "stock"
