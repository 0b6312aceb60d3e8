/* The BASIC grammar. The actions build parse-tree nodes, declare names and
   hand finished statements to the statement list of the procedure being
   compiled; the helpers they call live in bigrammar_*.cpp.

   Rules whose left side starts with "flag_" set parse-context flags that
   the scanner reads for the very next token: each must be reduced in a
   state whose only action is that reduction, so that no lookahead has been
   scanned before the flag is set (a test checks this on the report file). */

%skeleton "yacc.c"
%define api.prefix {bigrammar_}
%define api.token.prefix {TOK_}
%expect 7

%code requires {
#include "compiler/bigrammar_actions.h"
}

%code {
#include <cstring>

#define YYINITDEPTH 250
#define YYMAXDEPTH 250

using namespace grammar_internal;

static int bigrammar_lex();
static void bigrammar_error(const char* message);
}

%union {
  TokenRecord* token;
  ParseNode* node;
  DeclarationRecord* declarations;
  DimensionNode* dimensions;
  int32_t code;
  grammar_internal::ResultClause result;
  grammar_internal::PointSyntax point;
  grammar_internal::NodePair pair;
  grammar_internal::HeadSyntax head;
}

%token <token> IDENTIFIER 259 TYPE_NAME 260 CLASS_INIT 261 NUMBER 262 STRING 263 LABEL 264
%token <token> BUILTIN_FUNCTION 265 BUILTIN_STATEMENT 266 INPUT_FUNCTION 267
%token <token> CONST 268 LOAD 269 UNLOAD 270 EOL 271 COMMA 272 EXPRESSION_MARKER 273 CALL 274
%token <token> DECLARE 275 SUB 276 FUNCTION 277 LIB 278 ALIAS 279 LPAREN 280 RPAREN 281
%token <token> ARG_PAREN 282 CALL_PAREN 284 AS 285 BYVAL 286 TYPEOF 287 NEW 288
%token <token> NOTHING 289 SET 290 DEFINT 291 DEFLNG 292 DEFSNG 293 DEFDBL 294 DEFCUR 295
%token <token> DEFSTR 296 DEFVAR 297 DIM 298 SHARED 299 TO 300 GLOBAL 301 REDIM 302 ERASE 303
%token <token> DO 304 LOOP 305 WHILE 306 UNTIL 307 EXIT 308 END 309 SELECT 310 TYPE 311
%token <token> FOR 312 STEP 313 NEXT 314 STATIC 315 PRIVATE 316 GOSUB 317 GOTO 318 RETURN 319
%token <token> NAME 320 IF 321 THEN 322 ELSE 323 ELSEIF 324 LET 325 LSET 326 RSET 327 ON 328
%token <token> ERROR 329 RESUME 331 OPEN 332 CLOSE 333 ACCESS 334 BINARY 335 INPUT 336
%token <token> OUTPUT 337 READ 338 WRITE 339 APPEND 340 RANDOM 341 LOCK 342 UNLOCK 343
%token <token> LINE 344 LINE_INPUT 345 WIDTH 346 OPTION 348 EXPLICIT 349 BASE 350 SEMICOLON 351
%token <token> PRINT 352 PRINT_TO_FILE 353 CIRCLE 354 PSET 355 SCALE 356 CASE 357 WEND 358
%token <token> STOP 359 CHDRIVE 360 CHDIR 361 MKDIR 362 RMDIR 363 KILL 364 GET 365 PUT 366
%token <token> SEEK 367 PRESERVE 368 CLASS 370 PROPERTY 371 WRITEONLY 372 READONLY 373
%token <token> PUBLIC 374 ON_EVENT 375 DGLOB 376 DCST 377 HASH 378 COLON 380 MEMBER_DOT 381
%token <token> METHOD_DOT 383 IMP 384 EQV 385 XOR 386 OR 387 AND 388 NOT 389 IS 390 EQ 391
%token <token> GT 392 GE 393 LT 394 LE 395 NE 396 LIKE 397 CONCAT 398 PLUS 399 MINUS 400 MOD 401
%token <token> INTDIV 402 MUL 403 DIV 404 POWER 406 EXEC 407 SQL 408 END_EXEC 409

%left IMP
%left EQV
%left XOR
%left OR
%left AND
%precedence NOT
%left IS
%left EQ NE LT LE GT GE LIKE
%left CONCAT
%left PLUS MINUS
%left MOD
%left INTDIV
%left MUL DIV
%precedence NEGATE
%left POWER

%type <node> expression term reference condition argument argument_list opt_argument_list
%type <node> call_arguments opt_call_arguments missing_arguments object_source case_item case_items
%type <node> reference_list opt_reference_list print_items print_item
%type <node> close_list circle_options object_prefix opt_expression write_list
%type <node> base_initializers base_initializer opt_step_value opt_index loop_test opt_loop_test
%type <node> label_targets opt_record_length constant_value redim_items redim_item
%type <token> procedure_modifiers procedure_modifier procedure_head sub_name const_prefix
%type <token> declare_head dim_keyword opt_access access flag_as flag_property_kind
%type <token> as_clause opt_as_clause as_type_clause opt_as_type_clause opt_lib opt_alias
%type <token> base_names opt_base_names opt_label opt_preserve event_action opt_hash opt_byval
%type <token> flag_set flag_load flag_unload flag_new flag_redim flag_on flag_on_event
%type <token> flag_sub flag_function flag_const flag_class flag_type flag_declared_type flag_dglob
%type <token> flag_dcst flag_else flag_typeof_is flag_debug_marker flag_deftype end_target
%type <token> exit_target file_keyword jump_keyword lset_keyword get_put_keyword lock_keyword
%type <token> graphics_step
%type <head> declare_name_part
%type <declarations> opt_parameter_list parameter_list parameters parameter type_members
%type <dimensions> opt_array_bounds array_bounds dimensions
%type <code> compare_operator open_mode open_access open_lock letter_range letter_ranges
%type <code> opt_array_marker opt_shared opt_predeclared_bounds
%type <result> opt_result_clause result_clause
%type <point> point first_point
%type <pair> lock_range line_options
%type <node> opt_string_length

%start source_text

%%

/* ---- Source text and lines --------------------------------------------- */

source_text
  : module_lines                                  { FinishModuleText(yychar); }
  | flag_debug_marker debugger_statement EOL      { FinishDebuggerStatement($1); YYACCEPT; }
  ;

flag_debug_marker
  : EXPRESSION_MARKER                             { ParseContext.moduleCode = true; $$ = $1; }
  ;

module_lines
  : source_line
  | module_lines source_line
  ;

source_line
  : line_labels statement_list EOL                { EndSourceLine(); }
  | line_labels EOL                               { EndSourceLine(); }
  | statement_list EOL                            { EndSourceLine(); }
  | EOL                                           { EndSourceLine(); }
  | flag_exec_sql END_EXEC EOL                    { CompileEmbeddedSql($2, $3); EndSourceLine(); }
  | END_EXEC EOL                                  { CompileEmbeddedSql($1, $2); EndSourceLine(); }
  ;

flag_exec_sql
  : EXEC SQL                                      { ParseContext.sqlCapture = true; }
  ;

line_labels
  : LABEL                                         { AppendStatement(DefineLabel($1)); }
  | LABEL LABEL                                   { AppendStatement(DefineLabel($1));
                                                    AppendStatement(DefineLabel($2)); }
  ;

statement_list
  : statement
  | COLON
  | statement_list COLON
  | statement_list COLON statement
  ;

/* ---- Statements -------------------------------------------------------- */

statement
  : common_statement
  | declaration_statement
  | control_statement
  | reference opt_argument_list                   { CallWithoutCall($1, $2); }
  | BUILTIN_FUNCTION ARG_PAREN argument_list RPAREN  { BuiltInFunctionStatement($1, $3); }
  ;

/* The statements that are also debugger statements. */
common_statement
  : flag_load object_source                       { AppendAt($1, BuildLoadUnload($1, $2));
                                                    EndObjectStatement(); }
  | flag_unload object_source                     { AppendAt($1, BuildLoadUnload($1, $2));
                                                    EndObjectStatement(); }
  | flag_set reference EQ object_source          { AppendAt($1, BuildSetStatement($2, $4));
                                                    EndObjectStatement(); }
  | flag_redim opt_preserve redim_items           { EndReDim($1, $2, $3); }
  | ERASE reference_list                          { Boundary($1); BuildErase($1, $2); }
  | lset_keyword term EQ expression              { AppendAt($1, BuildLSetRSet($1, $2, $4)); }
  | IF if_head then_part then_rest                { AppendStatement(EndIfBlock()); }
  | IF if_head then_part then_rest else_part      { AppendStatement(EndIfBlock()); }
  | flag_on_event IDENTIFIER IDENTIFIER IDENTIFIER opt_index event_action
                                                  { OnEvent($1, $2, $3, $4, $5, $6); }
  | ERROR expression                              { AppendAt($1, BuildErrorStatement($2)); }
  | file_statement
  | graphics_statement
  | LET term EQ expression                       { AppendAt($1, BuildAssignment($2, $4)); }
  | term EQ expression                           { AppendAt($2, BuildAssignment($1, $3)); }
  | CALL reference opt_call_arguments             { Boundary($1); BuildCallStatement($2, $3); }
  | CALL BUILTIN_STATEMENT opt_call_arguments     { BuiltInStatement($1, $2, $3); }
  | BUILTIN_STATEMENT opt_argument_list           { BuiltInStatement($1, $1, $2); }
  ;

flag_load   : LOAD     { BeginObjectStatement(); $$ = $1; } ;
flag_unload : UNLOAD   { BeginObjectStatement(); $$ = $1; } ;
flag_set    : SET      { BeginObjectStatement(); $$ = $1; } ;
flag_redim  : REDIM    { ParseContext.reDim = true; $$ = $1; } ;

lset_keyword : LSET | RSET ;

object_source
  : flag_new CLASS_INIT                           { $$ = NewObject($2, nullptr); }
  | flag_new CLASS_INIT LPAREN opt_argument_list RPAREN { $$ = NewObject($2, $4); }
  | reference
  | NOTHING                                       { $$ = nullptr; }
  ;

flag_new
  : NEW                                           { ParseContext.newObject = true;
                                                    ParseContext.typeName = true;
                                                    EndObjectStatement(); }
  ;

opt_preserve
  : %empty                                        { $$ = nullptr; }
  | PRESERVE
  ;

redim_items
  : redim_item                                    { $$ = AppendToChain(nullptr, $1); }
  | redim_items COMMA redim_item                  { $$ = AppendToChain($1, $3); }
  ;

redim_item
  : reference opt_array_bounds opt_as_clause      { $$ = ReDimItem($1, $2, $3); }
  ;

if_head
  : condition THEN                                { Boundary($2); AppendStatement(BeginIfBlock($1)); }
  ;

then_part
  : NUMBER                                        { AppendAt($1, NewLineNumberJump($1)); }
  | statement
  ;

then_rest
  : %empty
  | then_rest COLON statement
  ;

else_part
  : flag_else then_part then_rest
  ;

flag_else
  : ELSE                                          { AppendAt($1, BuildElse()); }
  ;

flag_on_event
  : ON_EVENT                                      { ParseContext.labelContext = true;
                                                    ParseContext.onEvent = true; }
  ;

opt_index
  : %empty                                        { $$ = nullptr; }
  | ARG_PAREN expression RPAREN                      { $$ = $2; }
  | LPAREN expression RPAREN                            { $$ = $2; }
  ;

event_action
  : IDENTIFIER IDENTIFIER                         { $$ = EventHandler($1, $2); }
  | IDENTIFIER                                    { $$ = EventHandler($1, nullptr); }
  ;

/* ---- File and graphics statements -------------------------------------- */

file_statement
  : file_keyword expression                       { FileSystemStatement($1, $2); }
  | NAME expression AS expression                 { AppendAt($1, BuildName($1, $2, $4)); }
  | OPEN expression open_mode open_access open_lock AS opt_hash expression opt_record_length
                                                  { AppendAt($1, BuildOpen($1, $2, $3, $4, $5, $8, $9)); }
  | CLOSE                                         { AppendAt($1, BuildClose($1, nullptr)); }
  | CLOSE close_list                              { AppendAt($1, BuildClose($1, $2)); }
  | lock_keyword opt_hash expression lock_range   { AppendAt($1, BuildLockUnlock($1, $3, $4.first,
                                                                      $4.second, $4.code != 0)); }
  | PRINT_TO_FILE expression COMMA print_items      { AppendAt($1, BuildPrint(nullptr, $1, true, $2, $4));
                                                    ScannerShared.printStatement = false; }
  | WRITE opt_hash expression COMMA                 { AppendAt($1, BuildPrint(nullptr, $1, true, $3, nullptr)); }
  | WRITE opt_hash expression COMMA write_list      { AppendAt($1, BuildPrint(nullptr, $1, true, $3, $5)); }
  | INPUT opt_hash expression COMMA reference_list  { AppendAt($1, BuildInput($1, $3, $5)); }
  | LINE_INPUT opt_hash expression COMMA reference_list { AppendAt($1, BuildInput($1, $3, $5)); }
  | WIDTH HASH expression COMMA expression           { AppendAt($1, BuildWidth($1, $3, $5)); }
  | get_put_keyword opt_hash expression COMMA opt_expression COMMA expression
                                                  { AppendAt($1, BuildGetPut($1, $3, $5, $7)); }
  | SEEK opt_hash expression COMMA expression       { AppendAt($1, BuildSeek($1, $3, $5)); }
  ;

file_keyword : CHDRIVE | CHDIR | MKDIR | RMDIR | KILL ;
lock_keyword : LOCK | UNLOCK ;
get_put_keyword : GET | PUT ;

opt_hash
  : %empty                                        { $$ = nullptr; }
  | HASH
  ;

open_mode
  : %empty                                        { $$ = kOpenRandom; }
  | FOR APPEND                                    { $$ = kOpenAppend; }
  | FOR BINARY                                    { $$ = kOpenBinary; }
  | FOR INPUT                                     { $$ = kOpenInput; }
  | FOR OUTPUT                                    { $$ = kOpenOutput; }
  | FOR RANDOM                                    { $$ = kOpenRandom; }
  ;

open_access
  : %empty                                        { $$ = kAccessNone; }
  | ACCESS READ WRITE                             { $$ = kAccessReadWrite; }
  | ACCESS READ                                   { $$ = kAccessRead; }
  | ACCESS WRITE                                  { $$ = kAccessWrite; }
  ;

open_lock
  : %empty                                        { $$ = 0; }
  | SHARED                                        { $$ = 1; }
  | LOCK READ WRITE                               { $$ = 4; }
  | LOCK READ                                     { $$ = 2; }
  | LOCK WRITE                                    { $$ = 3; }
  ;

opt_record_length
  : %empty                                        { $$ = nullptr; }
  | BUILTIN_FUNCTION EQ expression               { $$ = RecordLength($1, $3); }
  ;

close_list
  : opt_hash expression                           { $$ = AppendToChain(nullptr, $2); }
  | close_list COMMA opt_hash expression            { $$ = AppendToChain($1, $4); }
  ;

lock_range
  : %empty                                        { $$ = {nullptr, nullptr, 0}; }
  | COMMA expression                              { $$ = {$2, nullptr, 0}; }
  | COMMA expression TO expression                { $$ = {$2, $4, 1}; }
  | COMMA TO expression                           { $$ = {NewMissingArgument(&$2->position), $3, 1}; }
  ;

write_list
  : expression                                    { $$ = AppendToChain(nullptr, $1); }
  | write_list COMMA expression                     { $$ = AppendToChain($1, $3); }
  ;

print_items
  : %empty                                        { $$ = nullptr; }
  | print_items print_item                        { $$ = AppendToChain($1, $2); }
  ;

print_item
  : expression
  | COMMA                                           { $$ = PrintSeparator($1, kNodePrintComma); }
  | SEMICOLON                                           { $$ = PrintSeparator($1, kNodePrintSemicolon); }
  ;

graphics_statement
  : PRINT print_items                             { PrintStatement(nullptr, $1, $2); }
  | object_prefix PRINT print_items               { PrintStatement($1, $2, $3); }
  | CIRCLE point COMMA expression                   { Circle(nullptr, $1, $2, $4, nullptr); }
  | CIRCLE point COMMA expression circle_options    { Circle(nullptr, $1, $2, $4, $5); }
  | object_prefix CIRCLE point COMMA expression     { Circle($1, $2, $3, $5, nullptr); }
  | object_prefix CIRCLE point COMMA expression circle_options
                                                  { Circle($1, $2, $3, $5, $6); }
  | PSET point                                    { PSet(nullptr, $1, $2, nullptr); }
  | PSET point COMMA expression                     { PSet(nullptr, $1, $2, $4); }
  | object_prefix PSET point                      { PSet($1, $2, $3, nullptr); }
  | object_prefix PSET point COMMA expression       { PSet($1, $2, $3, $5); }
  | LINE first_point MINUS point line_options       { Line(nullptr, $1, $2, $4, $5); }
  | object_prefix LINE first_point MINUS point line_options
                                                  { Line($1, $2, $3, $5, $6); }
  | SCALE                                         { Scale(nullptr, $1, nullptr); }
  | SCALE LPAREN expression COMMA expression RPAREN MINUS LPAREN expression COMMA expression RPAREN
                                                  { Scale(nullptr, $1, Corners($3, $5, $9, $11)); }
  | object_prefix SCALE                           { Scale($1, $2, nullptr); }
  | object_prefix SCALE LPAREN expression COMMA expression RPAREN MINUS LPAREN expression COMMA expression RPAREN
                                                  { Scale($1, $2, Corners($4, $6, $10, $12)); }
  | SCALE expression COMMA expression COMMA expression COMMA expression
                                                  { RefuseScaleValues($1); }
  | object_prefix SCALE expression COMMA expression COMMA expression COMMA expression
                                                  { RefuseScaleValues($2); }
  ;

object_prefix
  : reference METHOD_DOT
  | GLOBAL METHOD_DOT                             { $$ = ImplicitObject($1); }
  ;

graphics_step
  : %empty                                        { $$ = nullptr; }
  | STEP
  ;

point
  : graphics_step LPAREN expression COMMA expression RPAREN  { $$ = {$1 != nullptr, $3, $5}; }
  ;

first_point
  : %empty                                        { $$ = {false, nullptr, nullptr}; }
  | point
  ;

circle_options
  : COMMA opt_expression                            { $$ = AppendToChain(nullptr, OrMissing($2, $1)); }
  | circle_options COMMA opt_expression             { $$ = CircleOption($1, $2, $3); }
  ;

opt_expression
  : %empty                                        { $$ = nullptr; }
  | expression
  ;

line_options
  : %empty                                        { $$ = {nullptr, nullptr, 0}; }
  | COMMA opt_expression                            { $$ = LineOptions($1, $2, nullptr, nullptr); }
  | COMMA opt_expression COMMA IDENTIFIER             { $$ = LineOptions($1, $2, $4, nullptr); }
  | COMMA opt_expression COMMA IDENTIFIER IDENTIFIER  { $$ = LineOptions($1, $2, $4, $5); }
  ;

/* ---- Declarations ------------------------------------------------------ */

declaration_statement
  : declare_head opt_lib opt_alias opt_parameter_list opt_result_clause
                                                  { CompleteDeclareStatement($1, $2, $3, $4, $5); }
  | procedure_head opt_parameter_list opt_result_clause
                                                  { DefineProcedure(nullptr, $1, $2, $3); }
  | procedure_modifiers procedure_head opt_parameter_list opt_result_clause
                                                  { DefineProcedure($1, $2, $3, $4); }
  | dim_keyword opt_shared dim_items              { EndDim($1); }
  | flag_dglob opt_shared predeclared_items       { EndPredeclared(); }
  | const_prefix flag_const constant_items        { EndConst($1); }
  | flag_dglob flag_const constant_items          { EndConst($1);
                                                    ParseContext.preDeclaration = false; }
  | flag_dcst constant_items                      { ParseContext.preDeclaration = false;
                                                    ParseContext.constantName = false; }
  | flag_deftype letter_ranges                    { EndDefType($2); }
  | class_header                                  { ParseContext.classHeader = false; }
  | opt_access flag_type IDENTIFIER line_ends type_members END TYPE
                                                  { DefineType($1, $3, $5); }
  | DECLARE opt_access flag_declared_type IDENTIFIER
                                                  { DeclareTypeForward($2, $4);
                                                    ParseContext.typeDefinition = false;
                                                    ParseContext.declaring = false; }
  | DECLARE opt_access flag_class IDENTIFIER      { DeclareClassForward($2, $4);
                                                    ParseContext.classHeader = false;
                                                    ParseContext.declaring = false; }
  | OPTION EXPLICIT                               { OptionExplicit(); }
  | OPTION IDENTIFIER BINARY                      { OptionCompare($2, nullptr); }
  | OPTION IDENTIFIER IDENTIFIER                  { OptionCompare($2, $3); }
  | OPTION BASE expression                        { OptionBase($3); }
  ;

/* Procedure heads and Declare. */

declare_head
  : DECLARE declare_name_part                     { $$ = ProcedureHead(nullptr, $2, true); }
  | DECLARE procedure_modifiers declare_name_part { $$ = ProcedureHead($2, $3, true); }
  ;

declare_name_part
  : flag_sub sub_name                             { $$ = HeadName($1, $2); }
  | flag_function IDENTIFIER                      { $$ = HeadName($1, $2); }
  | flag_property_kind IDENTIFIER                 { $$ = HeadName($1, $2); }
  ;

procedure_head
  : declare_name_part                             { $$ = ProcedureHead(nullptr, $1, false); }
  ;

flag_sub      : SUB        { ParseContext.declaring = true; $$ = $1; } ;
flag_function : FUNCTION   { ParseContext.declaring = true; $$ = $1; } ;

sub_name
  : IDENTIFIER
  | NEW
  ;

flag_property_kind
  : PROPERTY GET                                  { $$ = PropertyKind($1, $2); }
  | PROPERTY SET                                  { $$ = PropertyKind($1, $2); }
  | PROPERTY LET                                  { $$ = PropertyKind($1, $2); }
  ;

procedure_modifiers
  : procedure_modifier                            { $$ = AppendToken(nullptr, $1); }
  | procedure_modifiers procedure_modifier        { $$ = AppendToken($1, $2); }
  ;

procedure_modifier : WRITEONLY | READONLY | PRIVATE | PUBLIC | STATIC ;

opt_lib
  : %empty                                        { $$ = nullptr; }
  | LIB STRING                                    { $$ = $2; }
  ;

opt_alias
  : %empty                                        { $$ = nullptr; }
  | ALIAS STRING                                  { $$ = $2; }
  ;

opt_parameter_list
  : %empty                                        { $$ = nullptr; }
  | parameter_list
  ;

parameter_list
  : LPAREN RPAREN                                       { $$ = nullptr; }
  | ARG_PAREN RPAREN                                 { $$ = nullptr; }
  | LPAREN parameters RPAREN                            { $$ = $2; }
  | ARG_PAREN parameters RPAREN                      { $$ = $2; }
  ;

parameters
  : parameter
  | parameters COMMA parameter                      { $$ = $3; }
  ;

parameter
  : opt_byval IDENTIFIER opt_array_marker opt_as_type_clause
                                                  { $$ = Parameter($1, $2, $3, $4, nullptr); }
  | opt_byval IDENTIFIER opt_array_marker opt_as_type_clause EQ expression
                                                  { $$ = Parameter($1, $2, $3, $4, $6); }
  ;

opt_byval
  : %empty                                        { $$ = nullptr; }
  | BYVAL
  ;

opt_array_marker
  : %empty                                        { $$ = 0; }
  | LPAREN RPAREN                                       { $$ = 1; }
  | ARG_PAREN RPAREN                                 { $$ = 1; }
  ;

opt_result_clause
  : %empty                                        { $$ = {nullptr, nullptr}; }
  | result_clause
  ;

result_clause
  : flag_as TYPE_NAME opt_string_length           { $$ = ResultType($2, $3); }
  | flag_as base_initializers                     { $$ = {nullptr, $2}; EndAsClause(); }
  ;

base_initializers
  : base_initializer                              { $$ = AppendToChain(nullptr, $1); }
  | base_initializers flag_base_comma base_initializer
                                                  { $$ = AppendToChain($1, $3); }
  ;

flag_base_comma
  : COMMA                                           { ParseContext.typeName = true; }
  ;

base_initializer
  : CLASS_INIT LPAREN opt_argument_list RPAREN          { $$ = BaseInitializer($1, $3); }
  ;

/* Variables. */

dim_keyword
  : DIM                                           { $$ = DimKeyword($1); }
  | STATIC                                        { $$ = DimKeyword($1); }
  | PRIVATE                                       { $$ = DimKeyword($1); }
  | PUBLIC                                        { $$ = DimKeyword($1); }
  | GLOBAL                                        { $$ = DimKeyword($1); }
  ;

opt_shared
  : %empty                                        { $$ = 0; }
  | SHARED                                        { $$ = 1; }
  ;

dim_items
  : dim_item
  | dim_items COMMA dim_item
  ;

dim_item
  : IDENTIFIER opt_array_bounds opt_as_clause     { DimItem($1, $2, $3); }
  ;

flag_dglob
  : DGLOB                                         { ParseContext.preDeclaration = true;
                                                    ParseContext.declaring = true;
                                                    ParseContext.globalDeclaration = true; }
  ;

predeclared_items
  : predeclared_item
  | predeclared_items COMMA predeclared_item
  ;

predeclared_item
  : IDENTIFIER opt_predeclared_bounds opt_as_clause
                                                  { PredeclaredItem($1, $2 != 0, $3); }
  ;

opt_predeclared_bounds
  : %empty                                        { $$ = 0; }
  | LPAREN RPAREN                                       { $$ = 1; }
  | LPAREN predeclared_bound_list RPAREN                { $$ = 1; }
  ;

predeclared_bound_list
  : predeclared_bound
  | predeclared_bound_list COMMA predeclared_bound
  ;

predeclared_bound
  : expression                                    { FreeNode($1, true); }
  | expression TO expression                      { FreeNode($1, true); FreeNode($3, true); }
  ;

opt_array_bounds
  : %empty                                        { $$ = nullptr; }
  | array_bounds
  ;

array_bounds
  : LPAREN dimensions RPAREN                            { $$ = $2; }
  | LPAREN RPAREN                                       { $$ = OpenBounds($1); }
  ;

dimensions
  : dimension                                     { $$ = PendingDeclarations.bounds; }
  | dimensions COMMA dimension                      { $$ = PendingDeclarations.bounds; }
  ;

dimension
  : expression TO expression                      { Dimension($1, $3); }
  | expression                                    { Dimension(nullptr, $1); }
  ;

opt_as_clause
  : %empty                                        { $$ = nullptr; }
  | as_clause
  ;

as_clause
  : flag_as TYPE_NAME opt_string_length           { $$ = AsType($2, $3); }
  | flag_as flag_new CLASS_INIT                   { $$ = AsNew($3, nullptr); }
  | flag_as flag_new CLASS_INIT LPAREN opt_argument_list RPAREN
                                                  { $$ = AsNew($3, $5); }
  ;

opt_as_type_clause
  : %empty                                        { $$ = nullptr; }
  | as_type_clause
  ;

as_type_clause
  : flag_as TYPE_NAME opt_string_length           { $$ = AsType($2, $3); }
  ;

flag_as
  : AS                                            { ParseContext.typeName = true; }
  ;

opt_string_length
  : %empty                                        { $$ = nullptr; }
  | MUL expression                                { $$ = $2; }
  ;

/* Constants. */

const_prefix
  : %empty                                        { $$ = nullptr; ParseContext.globalDeclaration = false; }
  | GLOBAL                                        { GlobalConst($1); }
  | PUBLIC                                        { PublicConst($1); }
  ;

flag_const
  : CONST                                         { ConstKeyword($1); }
  ;

flag_dcst
  : DCST                                          { ParseContext.preDeclaration = true;
                                                    ParseContext.constantName = true; }
  ;

constant_items
  : constant_item
  | constant_items COMMA constant_item
  ;

constant_item
  : IDENTIFIER flag_constant_equal constant_value { ConstantItem($1, $3); }
  ;

flag_constant_equal
  : EQ                                           { ParseContext.constantValue = true;
                                                    ParseContext.constantName = false; }
  ;

constant_value : expression ;

/* DefType. */

flag_deftype
  : DEFINT                                        { ParseContext.defType = kTypeInteger; }
  | DEFLNG                                        { ParseContext.defType = kTypeLong; }
  | DEFSNG                                        { ParseContext.defType = kTypeSingle; }
  | DEFDBL                                        { ParseContext.defType = kTypeDouble; }
  | DEFCUR                                        { ParseContext.defType = kTypeCurrency; }
  | DEFSTR                                        { ParseContext.defType = kTypeString; }
  | DEFVAR                                        { ParseContext.defType = kTypeVariant; }
  ;

letter_ranges
  : letter_range
  | letter_ranges COMMA letter_range                { $$ = $1 | $3; }
  ;

letter_range
  : IDENTIFIER                                    { $$ = LetterRange($1, $1); }
  | IDENTIFIER MINUS IDENTIFIER                     { $$ = LetterRange($1, $3); }
  ;

/* Classes and Types. */

class_header
  : flag_class IDENTIFIER opt_base_names          { DefineClassHeader(nullptr, $1, $2, $3); }
  | access flag_class IDENTIFIER opt_base_names   { DefineClassHeader($1, $2, $3, $4); }
  ;

flag_class
  : CLASS                                         { ParseContext.classHeader = true; }
  ;

opt_base_names
  : %empty                                        { $$ = nullptr; }
  | AS base_names                                 { $$ = $2; }
  ;

base_names
  : IDENTIFIER                                    { $$ = AppendToken(nullptr, $1); }
  | base_names COMMA IDENTIFIER                     { $$ = AppendToken($1, $3); }
  ;

opt_access
  : %empty                                        { $$ = nullptr; }
  | access
  ;

access : PRIVATE | PUBLIC ;

flag_type
  : TYPE                                          { TypeKeyword($1); }
  ;

flag_declared_type
  : TYPE                                          { ParseContext.typeDefinition = true; }
  ;

type_members
  : type_member                                   { $$ = PendingDeclarations.typeMembers; }
  | type_members type_member                      { $$ = PendingDeclarations.typeMembers; }
  ;

type_member
  : IDENTIFIER opt_array_bounds opt_as_type_clause line_ends
                                                  { TypeMember($1, $2, $3); }
  ;

line_ends
  : line_end
  | line_ends line_end
  ;

line_end : EOL | COLON ;

/* ---- Control statements ------------------------------------------------ */

control_statement
  : IF if_head
  | ELSEIF condition THEN                         { AppendAt($1, BuildElseIf($2)); }
  | ELSE                                          { AppendAt($1, BuildElse()); }
  | END end_target                                { EndStatement($1, $2); }
  | END                                           { AppendAt($1, BuildEndStatement($1, nullptr)); }
  | END NUMBER                                    { AppendAt($1, BuildEndStatement($1,
                                                                     NewConstantFromToken($2))); }
  | EXIT exit_target                              { ExitStatement($1, $2); }
  | STOP                                          { AppendAt($1, NewStopNode($1)); }
  | STOP NUMBER                                   { ErrorAtToken($2, -10, "expression"); }
  | DO opt_loop_test                              { AppendStatement(BeginDoBlock($1, $2)); }
  | LOOP opt_loop_test                            { AppendAt($1, EndDoBlock($1, $2, false)); }
  | WHILE condition                               { AppendStatement(BeginWhileBlock($1, $2)); }
  | WEND                                          { AppendAt($1, EndWhileBlock($1)); }
  | FOR term EQ expression TO expression opt_step_value
                                                  { AppendAt($1, BuildForStatement($2, $4, $6, $7)); }
  | NEXT opt_reference_list                       { Boundary($1); BuildNext($1, $2); }
  | SELECT CASE expression                        { Boundary($1); BeginSelectBlock($3); }
  | CASE case_items                               { CaseStatement($1, $2); }
  | CASE ELSE                                     { Boundary($1); BuildCaseTest(nullptr, true); }
  | jump_keyword flag_label_on LABEL label_off         { AppendAt($1, NewLabelJump($1, $3)); }
  | RETURN                                        { AppendAt($1, NewReturnNode()); }
  | flag_on expression jump_keyword flag_label_on label_targets label_off
                                                  { OnGoTo($1, $2, $3, $5); }
  | flag_on ERROR GOTO flag_label_on LABEL label_off   { OnError($1, $5); }
  | flag_on ERROR RESUME NEXT                     { OnError($1, nullptr); }
  | RESUME flag_resume_label_on opt_label label_off    { Boundary($1); AppendStatement(BuildResume($3)); }
  ;

end_target : FUNCTION | SUB | PROPERTY | SELECT | IF | CLASS ;
exit_target : DO | FOR | FUNCTION | SUB | PROPERTY ;
jump_keyword : GOSUB | GOTO ;

opt_loop_test
  : %empty                                        { $$ = nullptr; }
  | loop_test
  ;

loop_test
  : WHILE condition                               { $$ = $2; }
  | UNTIL condition                               { $$ = UntilTest($2); }
  ;

opt_step_value
  : %empty                                        { $$ = nullptr; }
  | STEP expression                               { $$ = $2; }
  ;

case_items
  : case_item                                     { $$ = AppendToChain(nullptr, $1); }
  | case_items COMMA case_item                      { $$ = AppendToChain($1, $3); }
  ;

case_item
  : expression                                    { $$ = CaseValue($1); }
  | expression TO expression                      { $$ = CaseRange($1, $3); }
  | IS compare_operator expression                { $$ = CaseIs($2, $3); }
  ;

compare_operator
  : EQ                                           { $$ = kOpFamilyEqual; }
  | NE                                            { $$ = kOpFamilyNotEqual; }
  | LT                                           { $$ = kOpFamilyLess; }
  | LE                                            { $$ = kOpFamilyLessEqual; }
  | GT                                           { $$ = kOpFamilyGreater; }
  | GE                                            { $$ = kOpFamilyGreaterEqual; }
  ;

flag_label_on
  : %empty                                        { SetLabelMode(true); }
  ;

flag_resume_label_on
  : %empty                                        { BeginResumeTarget(); }
  ;

label_off
  : %empty                                        { SetLabelMode(false); }
  ;

opt_label
  : %empty                                        { $$ = nullptr; }
  | LABEL
  ;

label_targets
  : LABEL                                         { $$ = AppendToChain(nullptr, NewLabelJump(nullptr, $1)); }
  | label_targets COMMA LABEL                       { $$ = AppendToChain($1, NewLabelJump(nullptr, $3)); }
  ;

flag_on
  : ON                                            { ParseContext.labelContext = true; }
  ;

/* ---- Debugger statements ----------------------------------------------- */

debugger_statement
  : common_statement
  | expression                                    { DebuggerExpression($1); }
  | reference argument_list                       { DebuggerCall($1, $2); }
  ;

/* ---- Expressions ------------------------------------------------------- */

condition
  : TYPEOF reference flag_typeof_is TYPE_NAME     { $$ = BuildTypeOfIs($2, $4); EndAsClause(); }
  | expression
  ;

flag_typeof_is
  : IS                                            { ParseContext.typeName = true; }
  ;

flag_is_operand
  : %empty                                        { BeginIsOperand(); }
  ;

expression
  : expression IMP expression                     { $$ = BuildBinaryOperator($1, kOpFamilyImp, $3); }
  | expression EQV expression                     { $$ = BuildBinaryOperator($1, kOpFamilyEqv, $3); }
  | expression XOR expression                     { $$ = BuildBinaryOperator($1, kOpFamilyXor, $3); }
  | expression OR expression                      { $$ = BuildBinaryOperator($1, kOpFamilyOr, $3); }
  | expression AND expression                     { $$ = BuildBinaryOperator($1, kOpFamilyAnd, $3); }
  | NOT expression                                { $$ = BuildUnaryOperator(kOpFamilyNot, $2); }
  | expression IS flag_is_operand expression      { $$ = BuildIs($1, $4); EndIsOperand(); }
  | expression EQ expression                     { $$ = BuildBinaryOperator($1, kOpFamilyEqual, $3); }
  | expression NE expression                      { $$ = BuildBinaryOperator($1, kOpFamilyNotEqual, $3); }
  | expression LT expression                     { $$ = BuildBinaryOperator($1, kOpFamilyLess, $3); }
  | expression LE expression                      { $$ = BuildBinaryOperator($1, kOpFamilyLessEqual, $3); }
  | expression GT expression                     { $$ = BuildBinaryOperator($1, kOpFamilyGreater, $3); }
  | expression GE expression                      { $$ = BuildBinaryOperator($1, kOpFamilyGreaterEqual, $3); }
  | expression LIKE expression                    { $$ = BuildLike($1, $3); }
  | expression CONCAT expression                     { $$ = BuildBinaryOperator($1, kOpFamilyConcat, $3); }
  | expression PLUS expression                     { $$ = BuildBinaryOperator($1, kOpFamilyAdd, $3); }
  | expression MINUS expression                     { $$ = BuildBinaryOperator($1, kOpFamilySubtract, $3); }
  | expression MOD expression                     { $$ = BuildBinaryOperator($1, kOpFamilyMod, $3); }
  | expression INTDIV expression                    { $$ = BuildBinaryOperator($1, kOpFamilyIntDivide, $3); }
  | expression MUL expression                     { $$ = BuildBinaryOperator($1, kOpFamilyMultiply, $3); }
  | expression DIV expression                     { $$ = BuildBinaryOperator($1, kOpFamilyDivide, $3); }
  | MINUS expression %prec NEGATE                   { $$ = BuildUnaryOperator(kOpFamilyNegate, $2); }
  | expression POWER expression                     { $$ = BuildBinaryOperator($1, kOpFamilyPower, $3); }
  | LPAREN expression RPAREN                            { $$ = Parenthesised($2); }
  | NUMBER                                        { $$ = NewConstantFromToken($1); }
  | STRING                                        { $$ = NewStringConstantFromToken($1); }
  | NOTHING                                       { $$ = NothingValue($1); }
  | term                                          { $$ = ValueOfTerm($1); }
  ;

term
  : reference
  | BUILTIN_FUNCTION                              { $$ = BuiltInFunction($1, nullptr); }
  | BUILTIN_FUNCTION ARG_PAREN RPAREN            { $$ = BuiltInFunction($1, nullptr); }
  | BUILTIN_FUNCTION ARG_PAREN argument_list RPAREN
                                                  { $$ = BuiltInFunction($1, $3); }
  | INPUT_FUNCTION ARG_PAREN expression COMMA opt_hash expression RPAREN
                                                  { $$ = BuiltInFunction($1, InputArguments($3, $6)); }
  ;

reference
  : IDENTIFIER                                    { $$ = NameReference($1, nullptr, nullptr, yychar); }
  | GLOBAL MEMBER_DOT IDENTIFIER                  { $$ = NameReference($3, nullptr, nullptr, yychar); }
  | IDENTIFIER ARG_PAREN opt_argument_list RPAREN    { $$ = NameReference($1, $3, $2, kNoLookahead); }
  | GLOBAL MEMBER_DOT IDENTIFIER ARG_PAREN opt_argument_list RPAREN
                                                  { $$ = NameReference($3, $5, $4, kNoLookahead); }
  | reference MEMBER_DOT IDENTIFIER               { $$ = MemberAccess($1, $3, nullptr, nullptr, yychar); }
  | reference MEMBER_DOT IDENTIFIER ARG_PAREN opt_argument_list RPAREN
                                                  { $$ = MemberAccess($1, $3, $5, $4, kNoLookahead); }
  ;

opt_call_arguments
  : %empty                                        { $$ = nullptr; }
  | call_arguments
  ;

call_arguments
  : CALL_PAREN RPAREN                                { $$ = nullptr; }
  | CALL_PAREN argument_list RPAREN                  { $$ = $2; }
  ;

opt_argument_list
  : %empty                                        { $$ = nullptr; }
  | argument_list
  ;

argument_list
  : argument                                      { $$ = AppendToChain(nullptr, $1); }
  | missing_arguments argument                    { $$ = AppendToChain($1, $2); }
  | argument_list COMMA argument                    { $$ = AppendToChain($1, $3); }
  | argument_list COMMA missing_arguments argument  { $$ = AppendToChain(JoinChains($1, $3), $4); }
  ;

missing_arguments
  : COMMA                                           { $$ = AppendToChain(nullptr, NewMissingArgument(&$1->position)); }
  | missing_arguments COMMA                         { $$ = AppendToChain($1, NewMissingArgument(&$2->position)); }
  ;

argument
  : expression
  | BYVAL expression                              { $$ = ByValArgument($1, $2); }
  ;

reference_list
  : reference                                     { $$ = AppendToChain(nullptr, $1); }
  | reference_list COMMA reference                  { $$ = AppendToChain($1, $3); }
  ;

opt_reference_list
  : %empty                                        { $$ = nullptr; }
  | reference_list
  ;

%%

static int bigrammar_lex() {
  const int32_t code = NextToken();
  bigrammar_lval.token = CurrentToken();
  return code < 0 ? 0 : code;
}

// Bison reports a full stack as "memory exhausted"; this parser's stack
// has a fixed depth, so a full one is an expression nested too deeply.
static void bigrammar_error(const char* message) {
  // The message names the token just read, whatever the actions pointed at.
  ErrorPositionNode = nullptr;
  ErrorPositionToken = CurrentToken();
  ParseErrorText(std::strcmp(message, "memory exhausted") == 0 ? "yacc stack overflow"
                                                              : "syntax error");
}

static_assert(TOK_BIGRAMMAR_EMPTY == kNoLookahead);

int ParseSource() { return bigrammar_parse() == 0 ? 0 : 1; }
