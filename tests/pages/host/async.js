// Qt 5.15's engine has no async functions: the page cannot be loaded, and says why.
async function answer() {
    return await Promise.resolve(42);
}
answer().then(function (value) { console.log(value); });
