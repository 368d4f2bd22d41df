// A recursion without end: the stack overflow's report stays short.
function down() {
    down();
}
down();
