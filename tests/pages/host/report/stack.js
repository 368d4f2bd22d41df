// An uncaught Error shows the page's frames of its stack, innermost first.
function inner(copilot) {
    copilot.stopQuestion(5);
}
function outer() {
    inner(createCopilot({}));
}
outer();
