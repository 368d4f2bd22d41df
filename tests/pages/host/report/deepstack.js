// An Error made 15 calls deep: its report shows the first ten frames, then how many more.
function down(n) {
    if (n === 0)
        throw new Error("deep down");
    down(n - 1);
}
down(14);
