%{
// The "cs" script grammar: C-like statements and expressions. Every completed top-level
// declaration is appended to the compiler's statement list; the first syntax error stops the
// parse (there are no error productions). A text the compiler parses as one expression starts
// with the scanner's ONE_EXPRESSION token, and its expression becomes one return statement.
#include "console/ast.h"
#include "console/compiler.h"
#include "console/console.h"
#include "console/scanSource.h"
#include "platform/platform.h"

// Parser stacks: room for 200 states, doubled as needed up to 10000.
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000

/// The parser's own messages in the words script authors know.
static const char* cmdMessage(const char* message)
{
   if (Platform::strcmp(message, "syntax error") == 0)
      return "parse error";
   if (Platform::strcmp(message, "memory exhausted") == 0)
      return "parser stack overflow";
   return message;
}
#define YY_(message) cmdMessage(message)

int cmdlex();
void cmderror(const char* message);
const ScanSource& CMDGetScanSource();
%}

%define api.prefix {cmd}

// Both grammars' parsers live in one program; the parser's own types, which the prefix above
// leaves alone, take this grammar's prefix so that their two definitions never meet.
%code top {
#define yysymbol_kind_t cmd_symbol_kind_t
#define yyalloc cmd_alloc
}

%code requires {
#include "console/ast.h"
}

%union {
   S32 i;
   F64 f;
   StringTableEntry s;
   char* str;
   StmtNode* stmt;
   ExprNode* expr;
   IfStmtNode* ifnode;
   ObjectDeclNode* od;
   NodeList list;
   AssignOperation asn;
   SlotAccessParts slot;
   ObjectBody body;
}

%token <i> rwDEFINE rwBREAK rwELSE rwCONTINUE rwIF rwRETURN rwWHILE rwDO rwFOR rwNEW rwDATABLOCK
%token <i> rwSWITCH rwCASE rwSWITCHSTR rwCASEOR rwDEFAULT rwPACKAGE rwNAMESPACE
%token ILLEGAL ONE_EXPRESSION
%token <s> IDENT VAR
%token <str> STRATOM TAGATOM
%token <i> INTCONST
%token <f> FLTCONST
%token <i> '+' '-' '*' '/' '<' '>' '=' '.' '|' '&' '%' '(' ')' ',' ':' ';' '{' '}' '^' '~' '!' '?' '[' ']'
%token <i> T_EQ T_NE T_GE T_LE T_AND T_OR T_COLONCOLON T_MINUSMINUS T_PLUSPLUS T_STREQ T_STRNE T_SHL T_SHR
%token <i> T_PLASN T_MIASN T_MLASN T_DVASN T_MODASN T_ANDASN T_XORASN T_ORASN T_SLASN T_SRASN CONCAT

%type <stmt> decl statement fn_decl_stmt package_block if_stmt while_stmt for_stmt datablock_decl switch_stmt
%type <stmt> stmt_block
%type <list> statement_list fn_decl_list slot_assign_list object_decl_list
%type <expr> expr expr_opt expr_stmt stmt_expr function_call class_name_expr object_name index_expr
%type <expr> slot_assign case_expr
%type <od> object_decl
%type <list> var_list expr_list
%type <expr> var_list_opt call_args object_args
%type <s> parent_opt
%type <asn> assign_op
%type <slot> slot_acc
%type <body> object_body
%type <ifnode> case_block

%precedence '=' T_PLASN T_MIASN T_MLASN T_DVASN T_MODASN T_ANDASN T_XORASN T_ORASN T_SLASN T_SRASN
%left '?' ':'
%left T_OR
%left T_AND
%left '|'
%left '^'
%left '&'
%left T_EQ T_NE
%left '<' '>' T_LE T_GE
%left CONCAT T_STREQ T_STRNE
%left T_SHL T_SHR
%left '+' '-'
%left '*' '/' '%'
%precedence '!' '~' UNARY
%precedence '.'

%precedence IF_WITHOUT_ELSE
%precedence rwELSE

%%

script
   : decl_list
   | ONE_EXPRESSION expr
      {
         if (Compiler::isTreeTooDeep())
         {
            cmderror("parser stack overflow");
            YYABORT;
         }
         Compiler::addStatement(ReturnStmtNode::alloc($2));
      }
   ;

decl_list
   : %empty
   | decl_list decl
      {
         // A tree deeper than the passes may walk is refused like a parse that outgrew its stack.
         if (Compiler::isTreeTooDeep())
         {
            cmderror("parser stack overflow");
            YYABORT;
         }
         Compiler::addStatement($2);
      }
   ;

decl
   : statement { $$ = $1; }
   | fn_decl_stmt { $$ = $1; }
   | package_block { $$ = $1; }
   ;

package_block
   : rwPACKAGE IDENT '{' fn_decl_list '}' ';' { $$ = AstBuild::packageBlock($2, $4.head); }
   ;

fn_decl_list
   : fn_decl_stmt { $$ = AstBuild::makeList($1); }
   | fn_decl_list fn_decl_stmt { $$ = $1; AstBuild::append($$, $2); }
   ;

statement_list
   : %empty { $$ = AstBuild::makeList(nullptr); }
   | statement_list statement { $$ = $1; AstBuild::append($$, $2); }
   ;

statement
   : if_stmt
   | while_stmt
   | for_stmt
   | datablock_decl
   | switch_stmt
   | rwBREAK ';' { $$ = BreakStmtNode::alloc(); }
   | rwCONTINUE ';' { $$ = ContinueStmtNode::alloc(); }
   | rwRETURN ';' { $$ = ReturnStmtNode::alloc(nullptr); }
   | rwRETURN expr ';' { $$ = ReturnStmtNode::alloc($2); }
   | stmt_expr ';' { $$ = $1; }
   ;

fn_decl_stmt
   : rwDEFINE IDENT '(' var_list_opt ')' '{' statement_list '}'
      { $$ = FunctionDeclStmtNode::alloc($2, nullptr, static_cast<VarNode*>($4), $7.head); }
   | rwDEFINE IDENT T_COLONCOLON IDENT '(' var_list_opt ')' '{' statement_list '}'
      { $$ = FunctionDeclStmtNode::alloc($4, $2, static_cast<VarNode*>($6), $9.head); }
   ;

var_list_opt
   : %empty { $$ = nullptr; }
   | var_list { $$ = static_cast<ExprNode*>($1.head); }
   ;

var_list
   : VAR { $$ = AstBuild::makeList(VarNode::alloc($1, nullptr)); }
   | var_list ',' VAR { $$ = $1; AstBuild::append($$, VarNode::alloc($3, nullptr)); }
   ;

datablock_decl
   : rwDATABLOCK IDENT '(' IDENT parent_opt ')' '{' slot_assign_list '}' ';'
      {
         $$ = ObjectDeclNode::alloc(ConstantNode::alloc($2), ConstantNode::alloc($4), nullptr, $5,
                                    static_cast<SlotAssignNode*>($8.head), nullptr, true);
      }
   ;

object_decl
   : rwNEW class_name_expr '(' object_name parent_opt object_args ')' '{' object_body '}'
      {
         $$ = ObjectDeclNode::alloc($2, $4, $6, $5, static_cast<SlotAssignNode*>($9.slots.head),
                                    static_cast<ObjectDeclNode*>($9.decls.head), false);
      }
   | rwNEW class_name_expr '(' object_name parent_opt object_args ')'
      { $$ = ObjectDeclNode::alloc($2, $4, $6, $5, nullptr, nullptr, false); }
   ;

parent_opt
   : %empty { $$ = nullptr; }
   | ':' IDENT { $$ = $2; }
   ;

object_name
   : %empty { $$ = StrConstNode::alloc("", false); }
   | expr { $$ = $1; }
   ;

object_args
   : %empty { $$ = nullptr; }
   | ',' expr_list { $$ = static_cast<ExprNode*>($2.head); }
   ;

object_body
   : %empty { $$.slots = AstBuild::makeList(nullptr); $$.decls = AstBuild::makeList(nullptr); }
   | slot_assign_list { $$.slots = $1; $$.decls = AstBuild::makeList(nullptr); }
   | object_decl_list { $$.slots = AstBuild::makeList(nullptr); $$.decls = $1; }
   | slot_assign_list object_decl_list { $$.slots = $1; $$.decls = $2; }
   ;

object_decl_list
   : object_decl ';' { $$ = AstBuild::makeList($1); }
   | object_decl_list object_decl ';' { $$ = $1; AstBuild::append($$, $2); }
   ;

stmt_block
   : '{' statement_list '}' { $$ = $2.head; }
   | statement { $$ = $1; }
   ;

switch_stmt
   : rwSWITCH '(' expr ')' '{' case_block '}' { $$ = AstBuild::finishSwitch($3, $6, false); }
   | rwSWITCHSTR '(' expr ')' '{' case_block '}' { $$ = AstBuild::finishSwitch($3, $6, true); }
   ;

case_block
   : rwCASE case_expr ':' statement_list
      { $$ = AstBuild::switchCase($1, $2, $4.head, nullptr, false); }
   | rwCASE case_expr ':' statement_list rwDEFAULT ':' statement_list
      { $$ = AstBuild::switchCase($1, $2, $4.head, $7.head, false); }
   | rwCASE case_expr ':' statement_list case_block
      { $$ = AstBuild::switchCase($1, $2, $4.head, $5, true); }
   ;

case_expr
   : expr { $$ = $1; }
   | case_expr rwCASEOR expr { $$ = $1; $$->append($3); }
   ;

if_stmt
   : rwIF '(' expr ')' stmt_block %prec IF_WITHOUT_ELSE { $$ = IfStmtNode::alloc($1, $3, $5, nullptr, false); }
   | rwIF '(' expr ')' stmt_block rwELSE stmt_block { $$ = IfStmtNode::alloc($1, $3, $5, $7, false); }
   ;

while_stmt
   : rwWHILE '(' expr ')' stmt_block { $$ = LoopStmtNode::alloc($1, nullptr, $3, nullptr, $5, false); }
   | rwDO stmt_block rwWHILE '(' expr ')' { $$ = LoopStmtNode::alloc($1, nullptr, $5, nullptr, $2, true); }
   ;

for_stmt
   : rwFOR '(' expr_opt ';' expr_opt ';' expr_opt ')' stmt_block
      { $$ = LoopStmtNode::alloc($1, $3, $5 ? $5 : IntNode::alloc(1), $7, $9, false); }
   ;

expr_opt
   : %empty { $$ = nullptr; }
   | expr { $$ = $1; }
   ;

stmt_expr
   : expr_stmt { $$ = $1; }
   ;

expr
   : expr_stmt { $$ = $1; }
   | '(' expr ')' { $$ = $2; }
   | expr '^' expr { $$ = AstBuild::binary($2, $1, $3); }
   | expr '%' expr { $$ = AstBuild::binary($2, $1, $3); }
   | expr '&' expr { $$ = AstBuild::binary($2, $1, $3); }
   | expr '|' expr { $$ = AstBuild::binary($2, $1, $3); }
   | expr '+' expr { $$ = AstBuild::binary($2, $1, $3); }
   | expr '-' expr { $$ = AstBuild::binary($2, $1, $3); }
   | expr '*' expr { $$ = AstBuild::binary($2, $1, $3); }
   | expr '/' expr { $$ = AstBuild::binary($2, $1, $3); }
   | expr '<' expr { $$ = AstBuild::binary($2, $1, $3); }
   | expr '>' expr { $$ = AstBuild::binary($2, $1, $3); }
   | expr T_GE expr { $$ = AstBuild::binary($2, $1, $3); }
   | expr T_LE expr { $$ = AstBuild::binary($2, $1, $3); }
   | expr T_EQ expr { $$ = AstBuild::binary($2, $1, $3); }
   | expr T_NE expr { $$ = AstBuild::binary($2, $1, $3); }
   | expr T_AND expr { $$ = AstBuild::binary($2, $1, $3); }
   | expr T_OR expr { $$ = AstBuild::binary($2, $1, $3); }
   | expr T_SHL expr { $$ = AstBuild::binary($2, $1, $3); }
   | expr T_SHR expr { $$ = AstBuild::binary($2, $1, $3); }
   | expr T_STREQ expr { $$ = AstBuild::binary($2, $1, $3); }
   | expr T_STRNE expr { $$ = AstBuild::binary($2, $1, $3); }
   | expr CONCAT expr { $$ = StrcatExprNode::alloc($1, $3, $2); }
   | '-' expr %prec UNARY { $$ = FloatUnaryExprNode::alloc($1, $2); }
   | '*' expr %prec UNARY { $$ = TTagDerefNode::alloc($2); }
   | '!' expr { $$ = IntUnaryExprNode::alloc($1, $2); }
   | '~' expr { $$ = IntUnaryExprNode::alloc($1, $2); }
   | expr '?' expr ':' expr { $$ = ConditionalExprNode::alloc($1, $3, $5); }
   | TAGATOM { $$ = StrConstNode::alloc($1, true); }
   | FLTCONST { $$ = FloatNode::alloc($1); }
   | INTCONST { $$ = IntNode::alloc($1); }
   | rwBREAK { $$ = ConstantNode::alloc(StringTable->insert("break")); }
   | slot_acc { $$ = SlotAccessNode::alloc($1.object, $1.array, $1.slotName); }
   | IDENT { $$ = ConstantNode::alloc($1); }
   | STRATOM { $$ = StrConstNode::alloc($1, false); }
   | VAR { $$ = VarNode::alloc($1, nullptr); }
   | VAR '[' index_expr ']' { $$ = VarNode::alloc($1, $3); }
   ;

slot_acc
   : expr '.' IDENT { $$.object = $1; $$.slotName = $3; $$.array = nullptr; }
   | expr '.' IDENT '[' index_expr ']' { $$.object = $1; $$.slotName = $3; $$.array = $5; }
   ;

class_name_expr
   : IDENT { $$ = ConstantNode::alloc($1); }
   | '(' expr ')' { $$ = $2; }
   ;

assign_op
   : T_PLUSPLUS { $$ = AstBuild::assignOperation($1, nullptr); }
   | T_MINUSMINUS { $$ = AstBuild::assignOperation($1, nullptr); }
   | T_PLASN expr { $$ = AstBuild::assignOperation($1, $2); }
   | T_MIASN expr { $$ = AstBuild::assignOperation($1, $2); }
   | T_MLASN expr { $$ = AstBuild::assignOperation($1, $2); }
   | T_DVASN expr { $$ = AstBuild::assignOperation($1, $2); }
   | T_MODASN expr { $$ = AstBuild::assignOperation($1, $2); }
   | T_ANDASN expr { $$ = AstBuild::assignOperation($1, $2); }
   | T_XORASN expr { $$ = AstBuild::assignOperation($1, $2); }
   | T_ORASN expr { $$ = AstBuild::assignOperation($1, $2); }
   | T_SLASN expr { $$ = AstBuild::assignOperation($1, $2); }
   | T_SRASN expr { $$ = AstBuild::assignOperation($1, $2); }
   ;

expr_stmt
   : function_call { $$ = $1; }
   | object_decl { $$ = $1; }
   | VAR '=' expr { $$ = AstBuild::assignVariable($1, nullptr, nullptr, $3); }
   | VAR '[' index_expr ']' '=' expr { $$ = AstBuild::assignVariable($1, $3, nullptr, $6); }
   | VAR assign_op { $$ = AstBuild::assignVariable($1, nullptr, &$2, nullptr); }
   | VAR '[' index_expr ']' assign_op { $$ = AstBuild::assignVariable($1, $3, &$5, nullptr); }
   | slot_acc assign_op { $$ = SlotAssignOpNode::alloc($1.object, $1.slotName, $1.array, $2.token, $2.expr); }
   | slot_acc '=' expr { $$ = SlotAssignNode::alloc($1.object, $1.array, $1.slotName, $3); }
   | slot_acc '=' '{' expr_list '}'
      { $$ = SlotAssignNode::alloc($1.object, $1.array, $1.slotName, static_cast<ExprNode*>($4.head)); }
   ;

function_call
   : IDENT '(' call_args ')' { $$ = FuncCallExprNode::alloc($1, nullptr, $3, false); }
   | IDENT T_COLONCOLON IDENT '(' call_args ')' { $$ = AstBuild::qualifiedCall($1, $3, $5); }
   | expr '.' IDENT '(' call_args ')' { $$ = AstBuild::methodCall($1, $3, $5); }
   ;

call_args
   : %empty { $$ = nullptr; }
   | expr_list { $$ = static_cast<ExprNode*>($1.head); }
   ;

expr_list
   : expr { $$ = AstBuild::makeList($1); }
   | expr_list ',' expr { $$ = $1; AstBuild::append($$, $3); }
   ;

slot_assign_list
   : slot_assign { $$ = AstBuild::makeList($1); }
   | slot_assign_list slot_assign { $$ = $1; AstBuild::append($$, $2); }
   ;

slot_assign
   : IDENT '=' expr ';' { $$ = SlotAssignNode::alloc(nullptr, nullptr, $1, $3); }
   | rwDATABLOCK '=' expr ';' { $$ = SlotAssignNode::alloc(nullptr, nullptr, StringTable->insert("datablock"), $3); }
   | IDENT '[' index_expr ']' '=' expr ';' { $$ = SlotAssignNode::alloc(nullptr, $3, $1, $6); }
   ;

index_expr
   : expr { $$ = $1; }
   | index_expr ',' expr { $$ = CommaCatExprNode::alloc($1, $3); }
   ;

%%

void cmderror(const char* message)
{
   Compiler::setSyntaxError();
   const ScanSource& source = CMDGetScanSource();
   if (!source.fileName)
   {
      Con::errorf(ConsoleLogEntry::Script, "%s", message);
      return;
   }
   Con::errorf(ConsoleLogEntry::Script, "%s Line: %d - %s", source.fileName, source.line, message);

   char context[1024];
   source.getErrorContext(context, sizeof(context));
   Con::warnf(ConsoleLogEntry::Script, ">>> Advanced script error report.  Line %d.", source.line);
   Con::warnf(ConsoleLogEntry::Script, ">>> Some error context, with ## on sides of error halt:");
   Con::errorf(ConsoleLogEntry::Script, "%s", context);
   Con::warnf(ConsoleLogEntry::Script, ">>> Error report complete.\n");

   // Scripts read the accumulated errors and notice a new one by the changed hash.
   static S32 sScriptErrorHash = 1000;
   const char* previous = Con::getVariable("$ScriptError");
   char text[1024];
   if (previous && previous[0])
      Platform::sprintf(text, sizeof(text), "%s\n%s Line: %d - Syntax error.", previous, source.fileName, source.line);
   else
      Platform::sprintf(text, sizeof(text), "%s Line: %d - Syntax error.", source.fileName, source.line);
   Con::setVariable("$ScriptError", text);
   Con::setIntVariable("$ScriptErrorHash", sScriptErrorHash++);
}
